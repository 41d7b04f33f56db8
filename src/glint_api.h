/* Export and linkage macros shared by every public header of glint.
 *
 * Everything declared between GLINT_BEGIN_DECLS and GLINT_END_DECLS has C
 * linkage; GLINT_API marks what the shared library exports. The library is
 * built with hidden visibility, so anything without GLINT_API stays internal.
 */
#ifndef GLINT_API_H
#define GLINT_API_H

#ifdef __cplusplus
#define GLINT_BEGIN_DECLS extern "C" {
#define GLINT_END_DECLS }
#else
#define GLINT_BEGIN_DECLS
#define GLINT_END_DECLS
#endif

#if defined(__GNUC__) || defined(__clang__)
#define GLINT_API __attribute__((visibility("default")))
#else
#define GLINT_API
#endif

#endif
