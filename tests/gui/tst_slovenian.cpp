#include "base/RegionalSettings.h"
#include "db/ListingModel.h"
#include "gui/DateField.h"
#include "review/ReportLayout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

// The program in Slovenian on a machine without regional settings (the tests run
// in the C locale): Qt's own dialogs, the formats of dates and amounts, and dates
// typed as accountants write them.
class tst_Slovenian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegionalSettings::apply(*qApp); }
    void qtDialogsSpeakSlovenian();
    void formatsAreSlovenianWithoutRegionalSettings();
    void typedDateIsTaken_data();
    void typedDateIsTaken();
};

void tst_Slovenian::qtDialogsSpeakSlovenian()
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("V redu"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Prekliči"));
    QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Da"));
    QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Ne"));

    QProgressDialog progress;
    QCOMPARE(progress.findChild<QPushButton *>()->text(), QStringLiteral("Prekliči"));

    QPrintPreviewDialog preview;
    QStringList actions;
    for (const QAction *action : preview.findChild<QToolBar *>()->actions())
        actions << action->text();
    QVERIFY2(actions.contains(QStringLiteral("Natisni")), qPrintable(actions.join(u'|')));
}

// What the grid and the report show, and the ledger file's separator, under C.UTF-8.
void tst_Slovenian::formatsAreSlovenianWithoutRegionalSettings()
{
    QCOMPARE(RegionalSettings::locale().language(), QLocale::Slovenian);
    QCOMPARE(QLocale().toString(QDate(2026, 11, 2), QLocale::ShortFormat),
             QStringLiteral("2. 11. 26"));
    QCOMPARE(ReportLayout::amount(5341679, QLocale()), QStringLiteral("53.416,79"));
    QCOMPARE(RegionalSettings::locale().decimalPoint(), QStringLiteral(","));
}

void tst_Slovenian::typedDateIsTaken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("two-digit day and month") << "01.11.2026" << QDate(2026, 11, 1);
    QTest::newRow("one-digit day") << "1.11.2026" << QDate(2026, 11, 1);
    QTest::newRow("one-digit month") << "13.1.2026" << QDate(2026, 1, 13);
    QTest::newRow("all one digit") << "1.1.2026" << QDate(2026, 1, 1);
    QTest::newRow("all two digits") << "31.12.2026" << QDate(2026, 12, 31);
    QTest::newRow("leading zeros") << "05.03.2019" << QDate(2019, 3, 5);
}

// Typed after a click between the day's two digits (the cursor stands inside the
// day, nothing selected), and over the selected day.
void tst_Slovenian::typedDateIsTaken()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    for (const bool clicked : {true, false}) {
        DateField field;
        field.setDisplayFormat(QStringLiteral("d.M.yyyy"));
        field.setDate(QDate(2019, 3, 13));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        auto *text = field.findChild<QLineEdit *>();
        if (clicked) {
            // Past the frame and the margin, and just past the first digit.
            const int x = text->fontMetrics().horizontalAdvance(QLatin1Char('1')) + 4;
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
            QCOMPARE(text->cursorPosition(), 1);
            QVERIFY(text->selectedText().isEmpty());
        } else {
            field.setFocus();
            field.setSelectedSection(QDateTimeEdit::DaySection);
        }
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.date(), expected);
    }
}

QTEST_MAIN(tst_Slovenian)
#include "tst_slovenian.moc"
