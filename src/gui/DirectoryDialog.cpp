#include "gui/DirectoryDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

const QString *given = nullptr;

} // namespace

namespace DirectoryDialog {

QString choose(QWidget *parent, const QString &caption)
{
    if (given)
        return *given;
    // Qt's own dialog, which speaks Slovenian whatever the desktop's language.
    return QFileDialog::getExistingDirectory(parent, caption, QDir::currentPath(),
                                             QFileDialog::ShowDirsOnly |
                                                 QFileDialog::DontUseNativeDialog);
}

void answerInstead(const QString *answer)
{
    given = answer;
}

} // namespace DirectoryDialog
