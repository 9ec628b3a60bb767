#pragma once

// Who else may read a file the program keeps a secret in.
namespace FileReaders {

// Whether someone other than the file's owner and the running user may read the
// open file. Without an access ACL its group and other bits say so. With one the
// group bits show the ACL's mask, and its entries say who reads: an entry that
// lets the running user alone read (as systemd grants a service its credential)
// opens it to no one else. An ACL that cannot be read counts as open to others.
bool othersMayRead(int fd);

} // namespace FileReaders
