#pragma once

#include <windows.h>
#include <unknwn.h>

// The interface identifier of a COM interface type: IID_OF<Interface>.
// A system interface takes it from the system headers' declaration of the
// type (__uuidof), which links no table of identifiers; our own interface
// declarations define it for each of their interfaces. A type with neither
// fails to compile.
template <typename Interface>
inline constexpr IID IID_OF = __uuidof(Interface);
