#include "drawn-layout-cache.h"

#include "draw-text-engine.h"
#include "misc-fontconfig.h"
#include "text-layout.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

struct DrawnLayoutCache {
    struct Entry {
        DrawnLayoutKey key;
        std::shared_ptr<TextLayout> layout;
    };
    static constexpr std::size_t kEntries = 4;
    std::array<Entry, kEntries> entries;
    std::size_t next = 0;

    // Layouts on an older configuration are never drawn again; they would keep it alive.
    void dropOtherConfigurations(std::uint64_t fontConfigId) {
        for (Entry& entry : entries) {
            if (entry.layout && entry.key.placement.fontConfigId != fontConfigId) {
                entry = Entry{};
            }
        }
    }
};

// Never destroyed: its layouts go with forgetDrawnLayouts, not at exit after Pango's own state.
DrawnLayoutCache& drawnLayoutCache() {
    static DrawnLayoutCache* cache = new DrawnLayoutCache;
    return *cache;
}

} // namespace

bool DrawnLayoutKey::matches(const TextMeasureKey& otherPlacement, bool otherPreColorPass, double x,
                             double y) const {
    return preColorPass == otherPreColorPass && originX == x && originY == y &&
           placement == otherPlacement;
}

std::shared_ptr<TextLayout> keptDrawnLayout(const TextMeasureKey& placement, bool preColorPass,
                                            double originX, double originY) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    DrawnLayoutCache& cache = drawnLayoutCache();
    cache.dropOtherConfigurations(currentFontConfigId());
    for (const DrawnLayoutCache::Entry& entry : cache.entries) {
        if (entry.layout && entry.key.matches(placement, preColorPass, originX, originY)) {
            return entry.layout;
        }
    }
    return nullptr;
}

void keepDrawnLayout(DrawnLayoutKey key, std::shared_ptr<TextLayout> layout) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    DrawnLayoutCache& cache = drawnLayoutCache();
    cache.dropOtherConfigurations(currentFontConfigId());
    cache.entries[cache.next] = DrawnLayoutCache::Entry{std::move(key), std::move(layout)};
    cache.next = (cache.next + 1) % DrawnLayoutCache::kEntries;
}

void forgetDrawnLayouts() {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    for (DrawnLayoutCache::Entry& entry : drawnLayoutCache().entries) {
        entry = DrawnLayoutCache::Entry{};
    }
}
