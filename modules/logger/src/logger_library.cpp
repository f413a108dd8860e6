// qel-logger's one export: a library object over a new log manager.
#include "core/library.hpp"
#include "modules/logger/src/detail/console_stream.hpp"
#include "modules/logger/src/detail/creator.hpp"
#include "modules/logger/src/detail/event_policy.hpp"
#include "modules/logger/src/detail/lock_policies.hpp"
#include "modules/logger/src/detail/pathname_policy.hpp"
#include "modules/logger/src/detail/stream.hpp"
#include "modules/logger/src/log_manager.hpp"

namespace {

using log_manager = logger::LogManager<
    logger::detail::creator<logger::detail::stream_imp<thread_policy>, logger::detail::console_stream<thread_policy_class_level>>,
    logger::detail::pathname_policy, logger::detail::event_policy, thread_policy>;

}  // namespace

// Constructing the manager starts its timer thread and raises when that fails. The manager and the
// file streams share one lock policy but lock separate objects, so a stream can leave its own lock
// before its release callback takes the manager's.
QEL_LIBRARY_FACTORY(CreateLoggerLibrary, core::Library<log_manager, logger::ILogManager>)
