// libcurl, and OpenSSL with it, loaded when the first web probe needs them instead of when the
// program starts. Loading them and the libraries they depend on costs more than the whole run on
// a document without web links, so the program is not linked against them: it defines the few
// functions of theirs that the web probe calls, and each of these loads libcurl on its first call
// and hands the call on. When libcurl cannot be loaded every such call fails the way libcurl
// reports a failure, so every web probe fails and reports its link as broken.
//
// Only where the build asks for it (TARVELO_CURL_ON_DEMAND); elsewhere the libraries are linked.

#ifdef TARVELO_CURL_ON_DEMAND

// The functions themselves are defined here, not the type-checking macros around them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstdarg>
#include <dlfcn.h>

namespace {

void* Library()
{
    // The name of libcurl's ABI since 7.16; it brings in the OpenSSL it was built with.
    static void* const handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's own function of that name, or null when the library is missing.
template <class Function> Function Resolve(const char* name)
{
    void* const handle = Library();
    return handle ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

} // namespace

#define TARVELO_FORWARD(name, Signature) static const auto real = Resolve<Signature>(#name)

extern "C" {

CURLcode curl_global_init(long flags)
{
    TARVELO_FORWARD(curl_global_init, CURLcode(*)(long));
    return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    TARVELO_FORWARD(curl_easy_init, CURL * (*)());
    return real ? real() : nullptr;
}

// The option's number tells the type of its one argument, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    TARVELO_FORWARD(curl_easy_setopt, CURLcode(*)(CURL*, CURLoption, ...));
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(args, curl_off_t));
    else
        result = real(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* curl)
{
    TARVELO_FORWARD(curl_easy_perform, CURLcode(*)(CURL*));
    return real ? real(curl) : CURLE_FAILED_INIT;
}

// Every CURLINFO is read through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    TARVELO_FORWARD(curl_easy_getinfo, CURLcode(*)(CURL*, CURLINFO, ...));
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return real(curl, info, out);
}

void curl_easy_cleanup(CURL* curl)
{
    TARVELO_FORWARD(curl_easy_cleanup, void (*)(CURL*));
    if (real)
        real(curl);
}

CURLM* curl_multi_init(void)
{
    TARVELO_FORWARD(curl_multi_init, CURLM * (*)());
    return real ? real() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl)
{
    TARVELO_FORWARD(curl_multi_add_handle, CURLMcode(*)(CURLM*, CURL*));
    return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl)
{
    TARVELO_FORWARD(curl_multi_remove_handle, CURLMcode(*)(CURLM*, CURL*));
    return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    TARVELO_FORWARD(curl_multi_perform, CURLMcode(*)(CURLM*, int*));
    return real ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs,
                          int* events)
{
    TARVELO_FORWARD(curl_multi_poll, CURLMcode(*)(CURLM*, struct curl_waitfd[], unsigned int, int, int*));
    return real ? real(multi, extra, count, timeoutMs, events) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left)
{
    TARVELO_FORWARD(curl_multi_info_read, CURLMsg * (*)(CURLM*, int*));
    return real ? real(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    TARVELO_FORWARD(curl_multi_cleanup, CURLMcode(*)(CURLM*));
    return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text)
{
    TARVELO_FORWARD(curl_slist_append, struct curl_slist * (*)(struct curl_slist*, const char*));
    return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list)
{
    TARVELO_FORWARD(curl_slist_free_all, void (*)(struct curl_slist*));
    if (real)
        real(list);
}

// Called by libcurl's TLS set-up, so libcurl and its OpenSSL are already loaded here.
int SSL_CTX_set_default_verify_paths(SSL_CTX* context)
{
    TARVELO_FORWARD(SSL_CTX_set_default_verify_paths, int (*)(SSL_CTX*));
    return real ? real(context) : 0;
}

} // extern "C"

#endif
