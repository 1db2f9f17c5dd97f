/*
 * Switches off the node it sits on from its own Awake.
 */
#include "lib/ui/hide_on_awake.h"

#include "engine/scene/node.h"

namespace spectrel::ui {

void HideOnAwake::Awake() { node()->SetActive(false); }

} // namespace spectrel::ui
