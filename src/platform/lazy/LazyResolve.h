/* The table of one library loaded on first use (see LazyResolve.c). */
#ifndef PV_PLATFORM_LAZY_LAZYRESOLVE_H
#define PV_PLATFORM_LAZY_LAZYRESOLVE_H

#ifdef __cplusplus
extern "C" {
#endif

struct PvLazyLibrary {
    const char* soname;        /* the name dlopen is given */
    const char* strings;       /* the functions' names, one after another */
    const unsigned* names;     /* each function's name as its distance from
                                  strings, in slot order */
    void** slots;              /* where each entry jumps once resolved;
                                  empty until its first call */
    void* handle;              /* the open library, or null */
};

/* Opens the library when needed and fills slot `index`; returns the
   function. A library or function that cannot be found ends the process
   with a message, as the loader would have at start. */
void* PvLazyResolve(unsigned index, struct PvLazyLibrary* lib);

/* Whether the library has been opened: its first function was called. */
int PvLazyLibraryLoaded(const struct PvLazyLibrary* lib);

#ifdef __cplusplus
}
#endif

#endif
