#pragma once
// A small level document for tests: twelve levels. Level 0 is the format's example (4 columns,
// two gaps, blocks 2, 4, 2, 2); levels 1-11 are "2 0 0 2 / 0 0 0 ---". Levels 7 and 10 have the
// divisor 1, the rest 40: level number 12 (-> level 7) splits into 200, 400; level number 20
// (-> level 10) into 200, 400, 600; level number 50 (-> level 10) into five stages.
#include <string>

namespace mt::testing {

inline std::string TestLevelDocument() {
    std::string doc = "#0|40|300\n2 0 --- 4 \n0 0 0 0 \n--- 2 0 2 \n\n";
    for (int i = 1; i < 12; ++i) {
        const int divisor = (i == 7 || i == 10) ? 1 : 40;
        doc += "#" + std::to_string(i) + "|" + std::to_string(divisor) + "|" +
               std::to_string(100 + i) + "\n2 0 0 2 \n0 0 0 --- \n\n";
    }
    return doc;
}

// A document whose first level fills a 10 x 10 board with every block from 2 to 2048 and empty
// cells (the busiest picture the game can show), followed by eleven small levels.
inline std::string FullBoardDocument() {
    const int numbers[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    std::string doc = "#0|40|300\n";
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            const int n = (row * 10 + col) % 3 == 1 ? 0 : numbers[(row * 7 + col * 3) % 11];
            doc += std::to_string(n) + " ";
        }
        doc += "\n";
    }
    doc += "\n";
    for (int i = 1; i < 12; ++i) {
        doc += '#';
        doc += std::to_string(i);
        doc += "|40|100\n2 0 0 2 \n\n";
    }
    return doc;
}

}  // namespace mt::testing
