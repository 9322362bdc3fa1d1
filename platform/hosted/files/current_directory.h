// The hosted process's current directory, as a Windows path on the machine.
#ifndef MARLUN_HOSTED_CURRENT_DIRECTORY_H
#define MARLUN_HOSTED_CURRENT_DIRECTORY_H

#include "files/windows_path.h"

// The Windows path of the host's current directory when it lies inside a
// drive folder of the machine; otherwise C:\.
WindowsPath HostedCurrentDirectory();

#endif
