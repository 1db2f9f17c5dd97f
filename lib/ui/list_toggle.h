#pragma once
// A page toggle of a paged scroller; lists override UpdateFormat to restyle the selected page.
#include "engine/scene/component.h"

namespace spectrel::ui {

class ListToggle : public engine::CloneableComponent<ListToggle> {
public:
    int Page = 0;
    virtual void UpdateFormat(bool isSelected) {}
};

} // namespace spectrel::ui
