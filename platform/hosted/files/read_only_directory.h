// The read-only attribute of a directory: the extended attribute
// user.marlun.readonly on it, so that the directory itself stays writable and
// the files in it can still be deleted, as on Windows. (A file's read-only
// attribute is its cleared owner write bit.)
#ifndef MARLUN_HOSTED_READ_ONLY_DIRECTORY_H
#define MARLUN_HOSTED_READ_ONLY_DIRECTORY_H

constexpr const char kReadOnlyAttributeName[] = "user.marlun.readonly";

// Whether the directory open as fd (any open, O_PATH too) is read-only. One
// whose attributes can't be read counts as read-only; a file system without
// extended attributes has no read-only directories.
bool IsReadOnlyDirectory(int fd);

#endif
