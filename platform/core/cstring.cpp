/*
 * Keeps a string as one pointer to a counted heap block, or null for a string that holds no block.
 * Copies take another reference; code that changes bytes first makes sure it holds the only one,
 * through Reserve, or builds a new block and swaps it in. Appending and the + operators all end in
 * Append, which grows through Reserve. The count is a plain integer, so strings sharing a block
 * must not be copied or dropped on two threads at once.
 */
#include "platform/core/cstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Header and bytes share one malloc block, so a single free releases both. The extra byte is for
// the NUL and is not counted in capacity; the caller owns the first reference.
CString::Data* CString::Allocate(std::size_t capacity) {
    void* raw = std::malloc(sizeof(Data) + capacity + 1);
    if (!raw) throw std::bad_alloc();
    Data* p = static_cast<Data*>(raw);
    p->refs = 1;
    p->length = 0;
    p->capacity = capacity;
    p->data()[0] = '\0';
    return p;
}

void CString::Release(Data* p) noexcept {
    if (p && --p->refs == 0) std::free(p);
}

CString::CString(const char* psz) {
    if (psz) Assign(psz, std::strlen(psz));
}

CString::CString(const char* p, int nLength) {
    if (p && nLength > 0) Assign(p, static_cast<std::size_t>(nLength));
}

CString::CString(const CString& other) noexcept : m_p(other.m_p) {
    if (m_p) ++m_p->refs;
}

CString::CString(CString&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }

CString::~CString() { Release(m_p); }

CString& CString::operator=(const CString& other) noexcept {
    // Counted up before the release, so that assigning a string to itself cannot free the block it
    // is about to keep.
    if (other.m_p) ++other.m_p->refs;
    Release(m_p);
    m_p = other.m_p;
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Release(m_p);
        m_p = other.m_p;
        other.m_p = nullptr;
    }
    return *this;
}

CString& CString::operator=(const char* psz) {
    // psz may point into our own buffer; build the new one before letting go.
    CString tmp(psz);
    *this = std::move(tmp);
    return *this;
}

void CString::Empty() noexcept {
    Release(m_p);
    m_p = nullptr;
}

// The copy is finished before the old block goes, so p may lie inside it.
void CString::Assign(const char* p, std::size_t n) {
    Data* d = Allocate(n);
    std::memcpy(d->data(), p, n);
    d->data()[n] = '\0';
    d->length = n;
    Release(m_p);
    m_p = d;
}

// Returns at once only for an unshared block that is large enough. Otherwise the text moves to a
// new block, never smaller than the old one.
void CString::Reserve(std::size_t capacity) {
    if (m_p && m_p->refs == 1 && m_p->capacity >= capacity) return;
    std::size_t len = m_p ? m_p->length : 0;
    std::size_t cap = capacity;
    if (m_p && cap < m_p->capacity) cap = m_p->capacity;
    Data* d = Allocate(cap);
    if (len) std::memcpy(d->data(), m_p->data(), len);
    d->data()[len] = '\0';
    d->length = len;
    Release(m_p);
    m_p = d;
}

void CString::Append(const char* p, int nLength) {
    if (!p || nLength <= 0) return;
    std::size_t n = static_cast<std::size_t>(nLength);
    std::size_t len = m_p ? m_p->length : 0;
    if (!m_p || m_p->refs != 1 || m_p->capacity < len + n) {
        // p may point into our own buffer, which Reserve may free: keep the old one alive.
        Data* old = m_p;
        // The extra reference also makes Reserve see a shared block, so it always copies here
        // instead of returning early.
        if (old) ++old->refs;
        std::size_t want = len + n;
        // At least doubles, so that repeated short appends don't copy each time: length 10 plus 3
        // asks for 20, plus 15 asks for 25.
        Reserve(want < 2 * len ? 2 * len : want);
        std::memcpy(m_p->data() + len, p, n);
        Release(old);
    } else {
        std::memmove(m_p->data() + len, p, n);
    }
    m_p->length = len + n;
    m_p->data()[m_p->length] = '\0';
}

CString& CString::operator+=(const CString& s) {
    CString keep(s);  // s may be *this
    Append(keep.GetString(), keep.GetLength());
    return *this;
}

CString& CString::operator+=(const char* psz) {
    if (psz) Append(psz, static_cast<int>(std::strlen(psz)));
    return *this;
}

CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r;
    // Room for both parts at once, so neither Append allocates again.
    r.Reserve(static_cast<std::size_t>(a.GetLength() + b.GetLength()));
    r.Append(a.GetString(), a.GetLength());
    r.Append(b.GetString(), b.GetLength());
    return r;
}

CString operator+(const CString& a, const char* b) {
    int nb = b ? static_cast<int>(std::strlen(b)) : 0;
    CString r;
    r.Reserve(static_cast<std::size_t>(a.GetLength() + nb));
    r.Append(a.GetString(), a.GetLength());
    r.Append(b, nb);
    return r;
}

CString operator+(const char* a, const CString& b) {
    int na = a ? static_cast<int>(std::strlen(a)) : 0;
    CString r;
    r.Reserve(static_cast<std::size_t>(na + b.GetLength()));
    r.Append(a, na);
    r.Append(b.GetString(), b.GetLength());
    return r;
}

CString operator+(const CString& a, char b) {
    CString r;
    r.Reserve(static_cast<std::size_t>(a.GetLength() + 1));
    r.Append(a.GetString(), a.GetLength());
    r.Append(&b, 1);
    return r;
}

int CString::Compare(const CString& s) const noexcept {
    std::size_t la = static_cast<std::size_t>(GetLength()), lb = static_cast<std::size_t>(s.GetLength());
    // Embedded NULs count here, unlike in the overload for a C string. With an equal common part
    // the shorter orders first: "ab" against "abc" gives -1.
    int c = std::memcmp(GetString(), s.GetString(), la < lb ? la : lb);
    if (c != 0) return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

int CString::Compare(const char* psz) const noexcept { return _mbscmp(GetString(), psz ? psz : ""); }

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures and uses up its argument list, hence the copy. The old block is
    // released after the second pass, so arguments may point into this string.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    Data* d = Allocate(static_cast<std::size_t>(n));
    std::vsnprintf(d->data(), static_cast<std::size_t>(n) + 1, fmt, args);
    d->length = static_cast<std::size_t>(n);
    Release(m_p);
    m_p = d;
}

// Detaches and keeps the present text and length; the length follows the caller's writes only at
// ReleaseBuffer.
char* CString::GetBuffer(int nMinLength) {
    std::size_t want = nMinLength > 0 ? static_cast<std::size_t>(nMinLength) : 0;
    if (!m_p) {
        m_p = Allocate(want);
    } else {
        Reserve(want);
    }
    return m_p->data();
}

void CString::ReleaseBuffer(int nNewLength) {
    if (!m_p) return;
    std::size_t n = nNewLength < 0 ? std::strlen(m_p->data()) : static_cast<std::size_t>(nNewLength);
    // A length past the block is cut to capacity, where the spare byte still takes the NUL. This
    // writes without detaching, so the string must not be copied between GetBuffer and this call.
    if (n > m_p->capacity) n = m_p->capacity;
    m_p->length = n;
    m_p->data()[n] = '\0';
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
    int c = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
