// Linked into the test executables of the ThreadSanitizer tree only. TSAN_OPTIONS set by
// hand still add to (and override) these.
//
// second_deadlock_stack: a lock-order report shows where both locks were taken.

extern "C" const char* __tsan_default_options() {
    return "suppressions=" TOLVANE_TSAN_SUPPRESSIONS ":second_deadlock_stack=1";
}
