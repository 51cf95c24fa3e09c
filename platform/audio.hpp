#pragma once
// Sound clips and the output that plays them. A clip is known by name ("forward", "back",
// "launch"); the backend finds its samples.
#include <memory>
#include <string>

namespace cruscotto {

struct AudioClip {
    std::string name;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // A one-shot: mixed on top of whatever is playing, never cutting it.
    virtual void playOneShot(const AudioClip& clip, float volume) = 0;
};

}  // namespace cruscotto
