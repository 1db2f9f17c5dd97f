/*
 * On each update, lets one group block raycasts only while another's alpha exceeds 0.001.
 */
#include "lib/ui/blocks_raycast_if_alpha.h"

#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"

namespace spectrel::ui {

void BlocksRaycastIfAlpha::Update()
{
    if (CheckAlphaOn && BlockRaycastOn) BlockRaycastOn->blocksRaycasts = CheckAlphaOn->alpha > 0.001f;
}

} // namespace spectrel::ui
