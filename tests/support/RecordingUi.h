#pragma once

#include "base/UserInterface.h"

#include <QStringList>

#include <functional>

// The messages less the notices of transfers never delivered ("Prenos <n> ni bil
// dostavljen ...", or the window's one box of them all), which every run shows
// while a delivery is missing: for tests of something else, whose deliveries fail
// for want of settings.
inline QStringList withoutUndeliveredNotices(const QStringList &messages)
{
    QStringList kept;
    for (const QString &message : messages)
        if (!(message.startsWith(QLatin1String("Prenos ")) &&
              message.contains(QLatin1String(" ni bil dostavljen."))) &&
            !message.startsWith(QLatin1String("Ti prenosi niso bili dostavljeni")))
            kept << message;
    return kept;
}

// A user interface for tests: it records what the core shows, and lets a test act
// at the points where a window would let pending messages run.
class RecordingUi : public UserInterface
{
public:
    void showMessage(const QString &text) override { messages << text; }
    void showStatus(const QString &text) override
    {
        statuses << text;
        statusVisible = true;
    }
    void showProgress(int percent) override
    {
        progress << percent;
        progressVisible = true;
    }
    void hideProgress() override
    {
        progressVisible = false;
        statusVisible = false;
    }
    void processPendingMessages() override
    {
        ++pumps;
        if (onPump)
            onPump(pumps);
    }
    void showAccount(const QString &title, const QStringList &lines) override
    {
        accounts << (QStringList{title} + lines);
    }

    // The run has read its bookings and writes its file's lines.
    bool writingLines() const
    {
        return statuses.contains(QStringLiteral("Poteka prepis v tekst datoteko..."));
    }

    QStringList messages;
    QList<QStringList> accounts; // each: the title, then the lines
    QStringList statuses;
    QList<int> progress;
    bool statusVisible = false;
    bool progressVisible = false;
    int pumps = 0;
    std::function<void(int pumpNumber)> onPump;
};
