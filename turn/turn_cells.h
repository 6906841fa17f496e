#pragma once
// How the turn engine shows a number on a board cell or a mover.
#include <cstddef>
#include <string>

#include "game/block_script.h"
#include "game/main_script.h"

namespace mt::turn {

// The cell shows `number`: its label, the label's colour and its fill.
inline void ShowNumber(MainScript& m, Cell* cell, int number) {
    blockScript& block = BlockOf(cell);
    if (block.numText) {
        block.numText->SetText(std::to_string(number));
        block.numText->color = m.NumberTextColour(number);
    }
    m.PaintCell(cell, m.FillColour(number));
}

inline void SetLabel(blockScript& block, const std::string& text) {
    if (block.numText) block.numText->SetText(text);
}

}  // namespace mt::turn
