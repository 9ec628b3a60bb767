#pragma once

#include <QDateTime>

#include <functional>

// The current date and time, which a test can fix, or answer itself.
namespace Clock {

QDateTime now();
QDate today();

// From now on now() answers this moment; an invalid one goes back to the real clock.
void setFixed(const QDateTime &moment);

// From now on now() asks the function, from whatever thread asks for the time, until
// setFixed() or an empty function. A test acts through it at a moment the program
// asks for the time.
void setSource(std::function<QDateTime()> answer);

} // namespace Clock
