#include "game/puzzle/BaseCharDataHolder.h"

namespace figura {

void ShuffleExceptFirst(std::vector<std::string>& list, engine::Random& rng) {
    const int n = static_cast<int>(list.size());
    for (int i = n - 1; i >= 2; --i) {
        int j;
        do {
            j = rng.Range(1, i + 1);
        } while (j == i);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

void BaseCharDataHolder::ShuffleAnimationList() {
    if (animationListHolder.size() > 2) ShuffleExceptFirst(animationListHolder, rng);
}

} // namespace figura
