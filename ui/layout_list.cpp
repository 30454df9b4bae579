/*
 * Places list items along one direction: item_sizes subtracts the fixed sizes from the room,
 * splits what is left among stretching items by weight, and the arrange of each list walks the
 * items in order, advancing by each size, spacers included, while every item spans the whole cross
 * direction.
 */
#include "ui/layout_list.h"

#include <algorithm>
#include <vector>

namespace {

// Sizes along the list's direction, in item order.
std::vector<int32_t> item_sizes(const list_c& items, int32_t room, int32_t fixed_flag) {
    int32_t free_room = room;
    int32_t weights = 0;
    for (list_node_t* node = items.first; node; node = node->next) {
        auto* item = static_cast<const win32_layout_item_t*>(node->data);
        if (item->flags & fixed_flag)
            free_room -= fixed_flag == WIN32_LAYOUT_FIXED_WIDTH ? item->width : item->height;
        else
            weights += item->weight;
    }
    // Fixed items wider than the room leave 0 to share, never a negative size.
    free_room = std::max(0, free_room);
    // At least 1, so a list with no stretching weight divides safely and its weight-0 items get 0.
    weights = std::max(1, weights);
    std::vector<int32_t> sizes;
    for (list_node_t* node = items.first; node; node = node->next) {
        auto* item = static_cast<const win32_layout_item_t*>(node->data);
        if (item->flags & fixed_flag)
            sizes.push_back(fixed_flag == WIN32_LAYOUT_FIXED_WIDTH ? item->width : item->height);
        else
            sizes.push_back(int32_t(int64_t(item->weight) * free_room / weights));
    }
    return sizes;
}

}  // namespace

void win32_hlist_c::arrange(int32_t width, int32_t height) {
    const placing_c placing(*this);
    std::vector<int32_t> sizes = item_sizes(items, width, WIN32_LAYOUT_FIXED_WIDTH);
    int32_t x = 0;
    size_t i = 0;
    for (list_node_t* node = items.first; node; node = node->next, i++) {
        auto* item = static_cast<const win32_layout_item_t*>(node->data);
        if (item->window) place(item, x, 0, sizes[i], height);
        // A spacer places nothing but still moves the next item along.
        x += sizes[i];
    }
}

void win32_vlist_c::arrange(int32_t width, int32_t height) {
    const placing_c placing(*this);
    std::vector<int32_t> sizes = item_sizes(items, height, WIN32_LAYOUT_FIXED_HEIGHT);
    int32_t y = 0;
    size_t i = 0;
    for (list_node_t* node = items.first; node; node = node->next, i++) {
        auto* item = static_cast<const win32_layout_item_t*>(node->data);
        if (item->window) place(item, 0, y, width, sizes[i]);
        y += sizes[i];
    }
}
