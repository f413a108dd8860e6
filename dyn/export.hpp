#pragma once

// A library's factory: a plain C name, the one symbol its version script lets out.
#define QEL_EXPORT extern "C" __attribute__((visibility("default")))
