#include "gui/TfGeslo.h"

#include "gui/EnterKey.h"
#include "gui/FormFont.h"
#include "ui_TfGeslo.h"

TfGeslo::TfGeslo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfGeslo>())
{
    applyFormFont(this);
    ui->setupUi(this);
    // A caption and no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Labels take the size of their text in the dialog's font and stand level
    // with the middle of their fields.
    const std::pair<QLabel *, QLineEdit *> rows[] = {
        {ui->Label3, ui->eAlias}, {ui->Label1, ui->eUser}, {ui->Label2, ui->eGeslo}};
    for (const auto &[label, field] : rows) {
        label->adjustSize();
        label->move(label->x(), field->y() + (field->height() - label->height()) / 2);
    }
    for (QLineEdit *edit : {ui->eAlias, ui->eUser, ui->eGeslo})
        edit->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TfGeslo::Button1Click);
}

TfGeslo::~TfGeslo() = default;

void TfGeslo::setValues(const Login::LoginValues &values)
{
    ui->eAlias->setText(values.alias);
    ui->eUser->setText(values.user);
    ui->eGeslo->setText(values.password);
}

Login::LoginValues TfGeslo::values() const
{
    return {ui->eAlias->text(), ui->eUser->text(), ui->eGeslo->text()};
}

// eAliasKeyPress, eUserKeyPress, eGesloKeyPress: Enter never reaches a field (nor
// the dialog's default button); it moves the focus on in tab order.
bool TfGeslo::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfGeslo::Button1Click()
{
    accept();
}
