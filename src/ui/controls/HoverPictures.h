#pragma once

#include <optional>

// The buttons that change their picture while the pointer is over them, decided by control
// number alone, in any window: the login button and the twelve dial-pad keys.
struct HoverPictures
{
    int normal = 0;
    int hover = 0;

    static std::optional<HoverPictures> forControl(int controlId);
};
