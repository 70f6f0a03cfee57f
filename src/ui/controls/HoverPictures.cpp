/*
 * Finds a control's normal and pointer-over picture numbers by a linear search of a fixed table;
 * an unlisted control gets nullopt, and its picture is left alone.
 */
#include "ui/controls/HoverPictures.h"

#include <array>

namespace {

struct HoverRow
{
    int controlId;
    HoverPictures pictures;
};

// Rows not written out would be zero-filled, so the count must match the rows given.
constexpr std::array<HoverRow, 13> hoverTable{{
    {1302, {324, 337}}, // login button
    {1000, {279, 338}}, // dial pad 1
    {1001, {273, 339}},
    {1002, {283, 340}},
    {1003, {276, 341}},
    {1004, {275, 342}},
    {1005, {281, 343}},
    {1006, {280, 344}},
    {1007, {274, 345}},
    {1008, {278, 346}},
    {1009, {318, 347}}, // *
    {1010, {284, 336}}, // 0
    {1011, {277, 348}}, // #
}};

} // namespace

std::optional<HoverPictures> HoverPictures::forControl(int controlId)
{
    for (const HoverRow& row : hoverTable) {
        if (row.controlId == controlId)
            return row.pictures;
    }
    return std::nullopt;
}
