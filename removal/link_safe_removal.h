// Removes one file or directory without going through a link that an
// ordinary user could have made.
#ifndef MARLUN_REMOVAL_LINK_SAFE_REMOVAL_H
#define MARLUN_REMOVAL_LINK_SAFE_REMOVAL_H

// Opens path's root, each directory on the way and last the target, each
// without following a link at its end, and checks by each handle that it is
// where its name says; the directories stay open, without sharing their
// deletion, until the target is done. A link on the way is followed only when
// Administrators, SYSTEM or TrustedInstaller own it. The target (a link
// itself too) must be a directory or not, as asked, and is deleted through
// its own handle, so nothing swapped in after the checks is touched; a
// directory goes only when empty. Every failure leaves everything as it was,
// silently, and so does a system without GetFinalPathNameByHandleA or
// SetFileInformationByHandle.
void RemoveWithoutUsersLinks(const char* path, bool directory);

#endif
