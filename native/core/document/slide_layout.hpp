// What a slide takes from the layout it is on: the layout's name, and the
// frames of its placeholders that state none, as the layout or, failing
// that, the master places them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/error.hpp"
#include "core/model/content.hpp"

namespace velmora::core {

struct SlideLayoutInfo {
    std::string part;
    std::optional<std::string> name;  // the layout's own name (its common slide data's)
    // (shape id, frame) for each of the slide's placeholders, in walk order,
    // that states no frame of its own and inherits one.
    std::vector<std::pair<std::uint32_t, Frame>> inherited_frames;

    bool operator==(const SlideLayoutInfo&) const = default;
};

// A slide placeholder matches the layout placeholder of its index (of its
// type, when that one is of another kind of placeholder); a layout
// placeholder matches the master's of its type, title for titles and body
// for content. The first frame found on that path is the inherited one.
std::vector<std::pair<std::uint32_t, Frame>> inherited_frames(const SlideContent& slide, const SlideContent& layout,
                                                              const SlideContent* master);

// Layouts parsed once per opened deck, each with its master, for every
// slide on them; safe to share between threads.
class LayoutCache {
public:
    struct Entry {
        Result<SlideContent> layout;
        std::optional<SlideContent> master;  // absent when it has none that can be read
    };

    // The entry of layout `part`, made by `load()` on first request.
    template <class Load>
    std::shared_ptr<const Entry> get(const std::string& part, Load&& load) const {
        {
            std::lock_guard lock(mutex_);
            if (auto found = entries_.find(part); found != entries_.end()) return found->second;
        }
        auto made = std::make_shared<const Entry>(load());
        std::lock_guard lock(mutex_);
        return entries_.try_emplace(part, std::move(made)).first->second;
    }

private:
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const Entry>> entries_;
};

}  // namespace velmora::core
