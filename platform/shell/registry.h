// The registry, for presence tests only. A key under HKEY_CURRENT_USER named
// software\Vendor\Product is present when $XDG_CONFIG_HOME/Vendor/Product is a folder or
// $XDG_CONFIG_HOME/Vendor/Product.conf is a file (the settings file of a Qt program of that
// vendor); XDG_CONFIG_HOME defaults to ~/.config. Names compare without regard to case, as
// registry keys do. A component that is empty, "." or "..", or holds a '/', makes the key
// absent, so no key leads out of the configuration folder. Nothing is ever written.
// Raises no notifications.
#pragma once
#include "platform/core/winerror.h"
#include "platform/core/wintypes.h"

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000003u));

// ERROR_SUCCESS and a key to close when present; ERROR_FILE_NOT_FOUND when absent (every
// key outside HKEY_CURRENT_USER\software is); ERROR_INVALID_PARAMETER without phkResult;
// ERROR_INVALID_HANDLE for a key this layer did not hand out. An empty or null lpSubKey
// opens hKey itself. Keys opened here can be the base of a further RegOpenKey.
LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult);
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE for a key that is not open.
LONG RegCloseKey(HKEY hKey);
