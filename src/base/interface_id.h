#pragma once

#include <windows.h>
#include <unknwn.h>

// The interface identifier of a COM interface type: IID_OF<Interface>.
// Each interface header defines it for its own interfaces; using it for any
// other type fails to link.
template <typename Interface>
extern const IID IID_OF;

template <> inline constexpr IID IID_OF<IUnknown> = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
