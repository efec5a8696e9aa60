#pragma once

namespace updatedeck {

// Makes screen readers see the software list and the drop-down of its version editor as
// ItemViewAccessible: a cell's default action opens its editor (or ticks its box), a choice of
// the drop-down is picked by its own action. Call before the first list is shown; later calls
// do nothing.
void InstallListAccessibility();

}  // namespace updatedeck
