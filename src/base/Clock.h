#pragma once

#include <QDateTime>

#include <functional>

// The current date and time, which a test can fix, or answer itself.
namespace Clock {

// A moment as the journal and the run lock keep it in a text column, which sorts
// as the moments do.
inline const QString storedMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A moment as the user's messages give it.
inline const QString shownMoment = QStringLiteral("dd.MM.yyyy HH:mm:ss");

QDateTime now();
QDate today();

// From now on now() answers this moment; an invalid one goes back to the real clock.
void setFixed(const QDateTime &moment);

// From now on now() asks the function, from whatever thread asks for the time, until
// setFixed() or an empty function. A test acts through it at a moment the program
// asks for the time.
void setSource(std::function<QDateTime()> answer);

} // namespace Clock
