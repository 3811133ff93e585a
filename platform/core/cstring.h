// CString: a byte string with value semantics. The buffer is reference-counted and
// shared between copies, since the scanner copies a folder's path into every file
// entry of that folder; a write detaches. Bytes are not text: no encoding is assumed,
// and embedded NULs are kept by the length-taking constructor.
#pragma once
#include <cstddef>
#include <cstdarg>
#include "platform/core/wintypes.h"

class CString {
public:
    CString() noexcept = default;
    CString(const char* psz);
    CString(const char* p, int nLength);
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* psz);

    int GetLength() const noexcept { return m_p ? static_cast<int>(m_p->length) : 0; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    void Empty() noexcept;

    // NUL-terminated view; never null, valid until this string changes.
    const char* GetString() const noexcept { return m_p ? m_p->data() : ""; }
    operator const char*() const noexcept { return GetString(); }
    char GetAt(int i) const noexcept { return GetString()[i]; }
    char operator[](int i) const noexcept { return GetString()[i]; }

    CString& operator+=(const CString& s);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    void Append(const char* p, int nLength);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);

    // Byte-wise comparison, like memcmp with the shorter string ordering first.
    int Compare(const char* psz) const noexcept;
    int Compare(const CString& s) const noexcept;
    friend bool operator==(const CString& a, const CString& b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(const CString& a, const char* b) noexcept { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) noexcept { return a.Compare(b) < 0; }

    // printf-style formatting into this string.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    // Writable buffer of at least nMinLength bytes plus a NUL; ReleaseBuffer(-1) takes
    // the length from the first NUL.
    char* GetBuffer(int nMinLength);
    void ReleaseBuffer(int nNewLength = -1);

    // True when both strings share one buffer (for tests of the sharing itself).
    bool SharesBufferWith(const CString& other) const noexcept { return m_p && m_p == other.m_p; }

private:
    struct Data {
        std::size_t refs;
        std::size_t length;
        std::size_t capacity;
        char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
    };
    static Data* Allocate(std::size_t capacity);
    static void Release(Data* p) noexcept;
    void Assign(const char* p, std::size_t n);
    void Reserve(std::size_t capacity);  // detaches and grows

    Data* m_p = nullptr;
};

// Byte comparison of two NUL-terminated strings: file names are byte strings and the
// code page is UTF-8, so no multibyte folding applies.
int _mbscmp(const unsigned char* a, const unsigned char* b);
inline int _mbscmp(const char* a, const char* b) {
    return _mbscmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
}
