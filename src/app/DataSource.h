#pragma once

#include <QObject>
#include <QSqlQueryModel>

// What the main window's grid shows: the rows of the last listing opened into it.
// While it is disabled the grid is detached and shows nothing, so that a long
// operation can move through the data without the grid following it.
class DataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QSqlQueryModel &model() { return m_model; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void enabledChanged(bool enabled);

private:
    QSqlQueryModel m_model;
    bool m_enabled = false;
};
