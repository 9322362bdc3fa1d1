// Base types and the thread's last-error value, as Windows names them.
#ifndef MARLUN_HOSTED_WIN32_BASE_H
#define MARLUN_HOSTED_WIN32_BASE_H

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

// Standard access rights, for files and keys alike.
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L

#include "win32_errors.h"

#ifndef RC_INVOKED

#include <stdint.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR SIZE_T;
typedef DWORD* LPDWORD;
struct HINSTANCE__;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef INT_PTR(WINAPI* FARPROC)();

extern "C" {
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD errorCode);
}

#endif  // RC_INVOKED
#endif
