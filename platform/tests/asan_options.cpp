// Allocation failures are part of what is tested; under AddressSanitizer a huge request must
// come back as null as it does without it, instead of ending the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
