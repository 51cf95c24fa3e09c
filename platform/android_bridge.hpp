#pragma once
// The bridge to Android's Java classes: class handles by fully qualified name, static fields,
// instance calls and field reads, static calls giving a byte array. A Java null comes back as
// none. A Java-side exception arrives as JavaException; anything else that goes wrong in the
// bridge itself (a call on none, a method the object does not have) is a BridgeFailure, so that
// code guarding Java calls catches only the former.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/errors.hpp"

namespace cruscotto {

// The engine's player class; its static object field "currentActivity" is the activity.
inline constexpr std::string_view androidPlayerClass = "org.cruscotto.player.CruscottoPlayer";

// An ordinary exception thrown on the Java side; what() is "class.Name: message".
struct JavaException : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The bridge could not carry out the call at all.
struct BridgeFailure : EngineError {
    using EngineError::EngineError;
};

class AndroidBridge;

// A reference to a Java object or class. Empty stands for Java null. The reference is released
// when the handle goes, or earlier by release().
class JavaRef {
public:
    JavaRef() = default;
    JavaRef(AndroidBridge* bridge, std::uint64_t id) : bridge_(bridge), id_(id) {}
    JavaRef(JavaRef&& o) noexcept : bridge_(o.bridge_), id_(o.id_) { o.id_ = 0; }
    JavaRef& operator=(JavaRef&& o) noexcept;
    JavaRef(const JavaRef&) = delete;
    JavaRef& operator=(const JavaRef&) = delete;
    ~JavaRef() { release(); }

    void release() noexcept;
    explicit operator bool() const { return id_ != 0; }
    std::uint64_t id() const { return id_; }

private:
    AndroidBridge* bridge_ = nullptr;
    std::uint64_t id_ = 0;
};

// One argument of a call: an int, a string or an object (a JavaRef that outlives the call).
struct JavaArg {
    JavaArg(std::int32_t v) : value(v) {}
    JavaArg(std::string v) : value(std::move(v)) {}
    JavaArg(const char* v) : value(std::string(v)) {}
    JavaArg(const JavaRef& r) : value(&r) {}
    std::variant<std::int32_t, std::string, const JavaRef*> value;
};
using JavaArgs = std::span<const JavaArg>;

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    // Throws JavaException (ClassNotFoundException) when there is no such class.
    virtual JavaRef classFor(std::string_view qualifiedName) = 0;
    virtual JavaRef getStaticObject(const JavaRef& cls, std::string_view field) = 0;
    virtual std::int32_t getStaticInt(const JavaRef& cls, std::string_view field) = 0;

    JavaRef callObject(const JavaRef& target, std::string_view method,
                       std::initializer_list<JavaArg> args = {}) {
        return callObjectWith(target, method, {args.begin(), args.size()});
    }
    std::int32_t callInt(const JavaRef& target, std::string_view method,
                         std::initializer_list<JavaArg> args = {}) {
        return callIntWith(target, method, {args.begin(), args.size()});
    }
    std::optional<std::string> callString(const JavaRef& target, std::string_view method,
                                          std::initializer_list<JavaArg> args = {}) {
        return callStringWith(target, method, {args.begin(), args.size()});
    }
    void callVoid(const JavaRef& target, std::string_view method,
                  std::initializer_list<JavaArg> args = {}) {
        callVoidWith(target, method, {args.begin(), args.size()});
    }
    std::optional<std::vector<std::uint8_t>> callStaticBytes(
        const JavaRef& cls, std::string_view method, std::initializer_list<JavaArg> args = {}) {
        return callStaticBytesWith(cls, method, {args.begin(), args.size()});
    }

    virtual std::int64_t getLongField(const JavaRef& target, std::string_view field) = 0;
    virtual std::int32_t getIntField(const JavaRef& target, std::string_view field) = 0;
    virtual std::optional<std::string> getStringField(const JavaRef& target,
                                                      std::string_view field) = 0;

protected:
    virtual JavaRef callObjectWith(const JavaRef& target, std::string_view method,
                                   JavaArgs args) = 0;
    virtual std::int32_t callIntWith(const JavaRef& target, std::string_view method,
                                     JavaArgs args) = 0;
    virtual std::optional<std::string> callStringWith(const JavaRef& target,
                                                      std::string_view method, JavaArgs args) = 0;
    virtual void callVoidWith(const JavaRef& target, std::string_view method, JavaArgs args) = 0;
    virtual std::optional<std::vector<std::uint8_t>> callStaticBytesWith(const JavaRef& cls,
                                                                         std::string_view method,
                                                                         JavaArgs args) = 0;
    // Frees the bridge's side of a reference; called once per handle.
    virtual void releaseRef(std::uint64_t id) noexcept = 0;

    JavaRef makeRef(std::uint64_t id) { return JavaRef(this, id); }

private:
    friend class JavaRef;
};

inline JavaRef& JavaRef::operator=(JavaRef&& o) noexcept {
    if (this != &o) {
        release();
        bridge_ = o.bridge_;
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

inline void JavaRef::release() noexcept {
    if (id_ && bridge_) bridge_->releaseRef(id_);
    id_ = 0;
}

}  // namespace cruscotto
