// Read by LeakSanitizer in the sanitizer builds; plain functions elsewhere.
//
// GLib 2.74's g_file_trash leaks the record text and the escaped path it built when the move into
// the trash then fails, as for a file that cannot be moved (MPresetManagerTest provokes it). That
// leak is GLib's; the plug-in's own leaks are fixed, never listed here. GLib has no frame pointers,
// so the slow unwinder is needed for the stack to reach the plug-in's frame that names it.
extern "C" const char* __lsan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:Platform::moveToTrash\n";
}
