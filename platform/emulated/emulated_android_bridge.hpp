#pragma once
// An emulated Java object model of just the Android classes the launcher talks to: the player
// class and its current activity, the package manager with its two package lists and their
// entries, launch intents, and the icon plug-in. The data comes from a PackageSource. Anything
// else (another class, method or field) is a BridgeFailure, not a Java exception.
#include <map>
#include <memory>

#include "platform/android_bridge.hpp"
#include "platform/emulated/package_source.hpp"

namespace cruscotto {

class EmulatedAndroidBridge final : public AndroidBridge {
public:
    explicit EmulatedAndroidBridge(PackageSource& source) : source_(source) {}
    ~EmulatedAndroidBridge() override;

    JavaRef classFor(std::string_view qualifiedName) override;
    JavaRef getStaticObject(const JavaRef& cls, std::string_view field) override;
    std::int32_t getStaticInt(const JavaRef& cls, std::string_view field) override;
    std::int64_t getLongField(const JavaRef& target, std::string_view field) override;
    std::int32_t getIntField(const JavaRef& target, std::string_view field) override;
    std::optional<std::string> getStringField(const JavaRef& target,
                                              std::string_view field) override;

    // References handed out and not yet released.
    size_t liveReferences() const { return objects_.size(); }

    static constexpr std::int32_t getMetaData = 128;  // PackageManager.GET_META_DATA

protected:
    JavaRef callObjectWith(const JavaRef& target, std::string_view method, JavaArgs args) override;
    std::int32_t callIntWith(const JavaRef& target, std::string_view method,
                             JavaArgs args) override;
    std::optional<std::string> callStringWith(const JavaRef& target, std::string_view method,
                                              JavaArgs args) override;
    void callVoidWith(const JavaRef& target, std::string_view method, JavaArgs args) override;
    std::optional<std::vector<std::uint8_t>> callStaticBytesWith(const JavaRef& cls,
                                                                 std::string_view method,
                                                                 JavaArgs args) override;
    void releaseRef(std::uint64_t id) noexcept override;

private:
    enum class Kind {
        playerClass,
        packageManagerClass,
        pluginClass,
        activity,
        packageManager,
        packageList,
        applicationList,
        packageInfo,
        applicationInfo,
        intent
    };
    using Snapshot = std::shared_ptr<const std::vector<EmulatedPackage>>;
    struct Object {
        Kind kind;
        Snapshot packages;    // package managers (once listed), lists and their entries
        size_t index = 0;     // entries
        std::string package;  // intents
    };

    JavaRef make(Object o);
    const Object& resolve(const JavaRef& ref, std::string_view use) const;
    const Object& expect(const JavaRef& ref, Kind kind, std::string_view use) const;
    const EmulatedPackage& entryOf(const Object& o) const { return (*o.packages)[o.index]; }
    [[noreturn]] static void noSuch(std::string_view what, std::string_view name);

    PackageSource& source_;
    std::map<std::uint64_t, Object> objects_;
    std::uint64_t next_ = 1;
};

}  // namespace cruscotto
