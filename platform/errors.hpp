#pragma once
// What a failing step throws. The engine catches these (and any std::exception) around every
// routine and task step, logs one line and goes on with the next frame.
#include <stdexcept>
#include <string>

namespace cruscotto {

struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct MissingObject : EngineError {
    using EngineError::EngineError;
};
struct MissingComponent : EngineError {
    using EngineError::EngineError;
};
struct IndexOutOfRange : EngineError {
    using EngineError::EngineError;
};
struct ParseError : EngineError {
    using EngineError::EngineError;
};
struct ServiceUnavailable : EngineError {
    using EngineError::EngineError;
};

}  // namespace cruscotto
