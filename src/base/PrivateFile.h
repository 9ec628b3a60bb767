#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QFileDevice;

// The files the program writes hold bookings, amounts and settings: whatever the
// umask, each is created readable and writable by its owner only, and never
// through a symbolic link that someone planted at its name. A file of the
// program's own is also never read through such a link, nor written or read when
// something else than a plain file (a FIFO, a device, a directory, a second name
// of another file) stands at its name.
namespace PrivateFile {

enum class Creation
{
    Replace, // emptied when it is there
    New,     // must not be there yet (a temporary file): created exclusively
};

// Opens the file (by its fileName()) for writing. Returns the reason when it
// cannot; then the file stays closed.
QString create(QFile &file, Creation how = Creation::Replace);

// Who reads and writes a file besides the program: its owner only, or also the
// members of its group, for a file the users of a workstation share in a
// directory of their group (see ProgramPlaces).
enum class Readers
{
    Owner,      // 0600
    Group,      // 0660
    GroupReads, // 0640: the group reads what its owner alone may change
};

// Gives an open file, such as a QSaveFile's temporary file, the permissions of its
// readers. Returns the reason when it cannot.
QString restrict(QFileDevice &file, Readers readers = Readers::Owner);

// Puts the bytes in place of the file in one step: a new file beside it, complete,
// takes its name, so that a failed write never loses what it held. A link at the
// name is replaced, never followed. Returns the reason when it cannot; *uncreated
// (when given) tells whether the new file could not even be made.
QString replace(const QString &fileName, const QByteArray &bytes, bool *uncreated = nullptr,
                Readers readers = Readers::Owner);

// A plain file of a single name at fileName takes the new name and becomes its
// owner's only; whatever else stands there (a link, a FIFO, a second name of
// another file) stays where it is, untouched. Returns whether the file moved.
bool moveAside(const QString &fileName, const QString &newName);

enum class Links
{
    Refuse, // a file of the program's own: a link at its name is not followed
    Follow, // a file the user names: a link the user gives leads to it
};

// Opens an existing plain file (by its fileName()) for reading; a FIFO, a device
// or a directory is refused at once, never waited on. Returns the reason when it
// cannot; *unfit (when given) tells whether that is because something else than
// a plain file (or a link not to be followed) stands at the name.
QString read(QFile &file, Links links = Links::Refuse, bool *unfit = nullptr);

} // namespace PrivateFile
