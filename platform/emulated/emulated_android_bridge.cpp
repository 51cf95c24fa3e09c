/*
 * Answers the bridge's calls from a table of small records, objects_, instead of a Java machine. A
 * handle carries just an id; a call on it looks the record up, checks that its kind fits the
 * method or field asked for, and takes the data from source_ or from a package snapshot. The usual
 * path runs from the player class to the activity, its package manager, a package or application
 * list, and then the single entries, whose fields, label and icon are read. Misuse of the bridge
 * throws BridgeFailure, while an unknown class or a bad list index throws JavaException.
 */
#include "platform/emulated/emulated_android_bridge.hpp"

#include <fmt/format.h>

namespace cruscotto {

namespace {

// classFor() compares whole names, so a name that differs by one letter from these counts as a
// class that does not exist.
constexpr std::string_view packageManagerClass = "android.content.pm.PackageManager";
constexpr std::string_view pluginClass = "com.plug.mervo.vexagetappicon.PluginClass";

// Has to run before intArg(), stringArg() and refArg(), which index args without checking the
// bounds.
void arity(JavaArgs args, size_t n, std::string_view method) {
    if (args.size() != n)
        throw BridgeFailure(fmt::format("{} takes {} arguments, given {}", method, n, args.size()));
}

std::int32_t intArg(JavaArgs args, size_t i, std::string_view method) {
    if (auto* v = std::get_if<std::int32_t>(&args[i].value)) return *v;
    throw BridgeFailure(fmt::format("{}: argument {} is not an int", method, i));
}

const std::string& stringArg(JavaArgs args, size_t i, std::string_view method) {
    if (auto* v = std::get_if<std::string>(&args[i].value)) return *v;
    throw BridgeFailure(fmt::format("{}: argument {} is not a string", method, i));
}

// The handle found may itself be null; expect() refuses it when the caller looks it up.
const JavaRef& refArg(JavaArgs args, size_t i, std::string_view method) {
    if (auto* v = std::get_if<const JavaRef*>(&args[i].value)) return **v;
    throw BridgeFailure(fmt::format("{}: argument {} is not an object", method, i));
}

}  // namespace

EmulatedAndroidBridge::~EmulatedAndroidBridge() = default;

// Throws in every case, which lets methods with a return value end in a call to it.
void EmulatedAndroidBridge::noSuch(std::string_view what, std::string_view name) {
    throw BridgeFailure(fmt::format("emulated Android has no {} {}", what, name));
}

// Every call makes a new record, also for the same class or activity. Ids count upward and must
// not be 0, which JavaRef takes for null.
JavaRef EmulatedAndroidBridge::make(Object o) {
    std::uint64_t id = next_++;
    objects_.emplace(id, std::move(o));
    return makeRef(id);
}

// The reference returned points into objects_, so it must not be used once that handle is
// released.
const EmulatedAndroidBridge::Object& EmulatedAndroidBridge::resolve(const JavaRef& ref,
                                                                    std::string_view use) const {
    if (!ref) throw BridgeFailure(fmt::format("{} on a null reference", use));
    auto it = objects_.find(ref.id());
    if (it == objects_.end()) throw BridgeFailure(fmt::format("{} on a released reference", use));
    return it->second;
}

const EmulatedAndroidBridge::Object& EmulatedAndroidBridge::expect(const JavaRef& ref, Kind kind,
                                                                   std::string_view use) const {
    const Object& o = resolve(ref, use);
    if (o.kind != kind) throw BridgeFailure(fmt::format("{} on an object of another class", use));
    return o;
}

// Lists and entries share their snapshot, so releasing a package manager or a list leaves the
// entries made from it readable.
void EmulatedAndroidBridge::releaseRef(std::uint64_t id) noexcept { objects_.erase(id); }

JavaRef EmulatedAndroidBridge::classFor(std::string_view name) {
    if (name == androidPlayerClass) return make({Kind::playerClass, {}, 0, {}});
    if (name == packageManagerClass) return make({Kind::packageManagerClass, {}, 0, {}});
    if (name == pluginClass) return make({Kind::pluginClass, {}, 0, {}});
    // Not noSuch(): an unknown class is an ordinary Java error, which code guarding Java calls may
    // catch.
    throw JavaException(fmt::format("java.lang.ClassNotFoundException: {}", name));
}

JavaRef EmulatedAndroidBridge::getStaticObject(const JavaRef& cls, std::string_view field) {
    expect(cls, Kind::playerClass, "static field read");
    if (field != "currentActivity") noSuch("static object field", field);
    return make({Kind::activity, {}, 0, {}});
}

std::int32_t EmulatedAndroidBridge::getStaticInt(const JavaRef& cls, std::string_view field) {
    expect(cls, Kind::packageManagerClass, "static field read");
    if (field != "GET_META_DATA") noSuch("static int field", field);
    return getMetaData;
}

JavaRef EmulatedAndroidBridge::callObjectWith(const JavaRef& target, std::string_view method,
                                              JavaArgs args) {
    const Object& o = resolve(target, method);
    switch (o.kind) {
        case Kind::activity:
            if (method != "getPackageManager") break;
            arity(args, 0, method);
            return make({Kind::packageManager, {}, 0, {}});
        case Kind::packageManager:
            if (method == "getInstalledPackages" || method == "getInstalledApplications") {
                // The flags argument must be an int, but its value changes nothing.
                arity(args, 1, method);
                (void)intArg(args, 0, method);
                // Both lists of one package manager describe the same packages in the same
                // order: the first list call takes the snapshot, the other shares it.
                Object& manager = objects_.at(target.id());
                // The snapshot belongs to this one manager record: if an app is installed after
                // the first list call, its two lists still agree, and index 1 means the same
                // package in both. A manager fetched anew reads the source again.
                if (!manager.packages)
                    manager.packages = std::make_shared<const std::vector<EmulatedPackage>>(
                        source_.installedPackages());
                Snapshot snapshot = manager.packages;
                Kind k =
                    method == "getInstalledPackages" ? Kind::packageList : Kind::applicationList;
                return make({k, std::move(snapshot), 0, {}});
            }
            if (method == "getLaunchIntentForPackage") {
                arity(args, 1, method);
                std::string package = stringArg(args, 0, method);
                // A package that cannot be launched gives a Java null, not an exception, so the
                // handle has to be tested before startActivity, which refuses null.
                if (!source_.hasLaunchIntent(package)) return {};
                return make({Kind::intent, {}, 0, std::move(package)});
            }
            break;
        case Kind::packageList:
        case Kind::applicationList: {
            if (method != "get") break;
            arity(args, 1, method);
            std::int32_t i = intArg(args, 0, method);
            // With 3 packages, 0 to 2 are valid; -1 and 3 raise the exception.
            if (i < 0 || size_t(i) >= o.packages->size())
                throw JavaException(
                    fmt::format("java.lang.IndexOutOfBoundsException: Index: {}, Size: {}", i,
                                o.packages->size()));
            Kind k = o.kind == Kind::packageList ? Kind::packageInfo : Kind::applicationInfo;
            return make({k, o.packages, size_t(i), {}});
        }
        default:
            break;
    }
    // Reached by each break above: the object exists, but has no such method.
    noSuch("object method", method);
}

std::int32_t EmulatedAndroidBridge::callIntWith(const JavaRef& target, std::string_view method,
                                                JavaArgs args) {
    const Object& o = resolve(target, method);
    if ((o.kind == Kind::packageList || o.kind == Kind::applicationList) && method == "size") {
        arity(args, 0, method);
        return std::int32_t(o.packages->size());
    }
    noSuch("int method", method);
}

std::optional<std::string> EmulatedAndroidBridge::callStringWith(const JavaRef& target,
                                                                 std::string_view method,
                                                                 JavaArgs args) {
    const Object& o = resolve(target, method);
    if (o.kind == Kind::packageManager && method == "getApplicationLabel") {
        arity(args, 1, method);
        // Only an entry of the application list has a label here; one of the package list is
        // refused.
        const Object& info = expect(refArg(args, 0, method), Kind::applicationInfo, method);
        return source_.label(entryOf(info));
    }
    noSuch("string method", method);
}

void EmulatedAndroidBridge::callVoidWith(const JavaRef& target, std::string_view method,
                                         JavaArgs args) {
    const Object& o = resolve(target, method);
    if (o.kind == Kind::activity && method == "startActivity") {
        arity(args, 1, method);
        const Object& intent = expect(refArg(args, 0, method), Kind::intent, method);
        source_.launch(intent.package);
        return;
    }
    noSuch("void method", method);
}

std::optional<std::vector<std::uint8_t>> EmulatedAndroidBridge::callStaticBytesWith(
    const JavaRef& cls, std::string_view method, JavaArgs args) {
    expect(cls, Kind::pluginClass, method);
    if (method != "getIcon") noSuch("static method", method);
    arity(args, 2, method);
    // The package manager is checked for its kind but not otherwise used; the second argument
    // picks the icon.
    expect(refArg(args, 0, method), Kind::packageManager, method);
    const Object& info = expect(refArg(args, 1, method), Kind::applicationInfo, method);
    return source_.icon(entryOf(info));
}

std::int64_t EmulatedAndroidBridge::getLongField(const JavaRef& target, std::string_view field) {
    // Times exist on package list entries alone; an application entry ends in BridgeFailure.
    const Object& o = expect(target, Kind::packageInfo, field);
    if (field == "firstInstallTime") return entryOf(o).firstInstallTime;
    if (field == "lastUpdateTime") return entryOf(o).lastUpdateTime;
    noSuch("long field", field);
}

std::int32_t EmulatedAndroidBridge::getIntField(const JavaRef& target, std::string_view field) {
    const Object& o = expect(target, Kind::packageInfo, field);
    if (field == "versionCode") return entryOf(o).versionCode;
    noSuch("int field", field);
}

std::optional<std::string> EmulatedAndroidBridge::getStringField(const JavaRef& target,
                                                                 std::string_view field) {
    const Object& o = resolve(target, field);
    if (o.kind != Kind::packageInfo && o.kind != Kind::applicationInfo)
        noSuch("string field", field);
    if (field == "packageName") return entryOf(o).packageName;
    // An application entry has a packageName but no versionName, so that request falls through to
    // noSuch().
    if (field == "versionName" && o.kind == Kind::packageInfo) {
        const std::string& v = entryOf(o).versionName;
        // An empty version name is handed out as Java null.
        if (v.empty()) return std::nullopt;
        return v;
    }
    noSuch("string field", field);
}

}  // namespace cruscotto
