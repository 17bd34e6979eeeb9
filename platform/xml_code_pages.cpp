#include "platform/xml_code_pages.h"

#include "platform/code_page_tables.h"

#include <libxml/encoding.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace quintaro::xml {

namespace {

// A set's bytes to UTF-8, in libxml2's terms: as much of `in` as fits into `out`; both lengths
// are set to what was used, and the bytes written are returned.
template <const char16_t (&Characters)[256]>
int toUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    int read = 0, written = 0;
    while (read < *inlen) {
        const char16_t c = Characters[in[read]];
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (written + size > *outlen)
            break;
        if (size == 1) {
            out[written] = static_cast<unsigned char>(c);
        } else if (size == 2) {
            out[written] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[written + 1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            out[written] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[written + 1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[written + 2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        written += size;
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return written;
}

template <const char16_t (&Characters)[256]> const std::unordered_map<char32_t, unsigned char>& bytesOf()
{
    static const std::unordered_map<char32_t, unsigned char> map = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int i = 255; i >= 0; --i) // the lowest byte wins for a character with two
            m[Characters[i]] = static_cast<unsigned char>(i);
        return m;
    }();
    return map;
}

// UTF-8 to the set's bytes. A character the set lacks stops the conversion with -2 at that
// character, which libxml2 then writes as a character reference (&#8364;), as it does with iconv.
template <const char16_t (&Characters)[256]>
int fromUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    const auto& bytes = bytesOf<Characters>();
    int read = 0, written = 0, result = 0;
    while (read < *inlen && written < *outlen) {
        const unsigned char lead = in[read];
        const int size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (read + size > *inlen)
            break; // the rest of this character comes with the next piece
        char32_t c = size == 1 ? lead : size == 2 ? (lead & 0x1F) : size == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (int k = 1; k < size; ++k)
            c = (c << 6) | (in[read + k] & 0x3F);
        const auto found = bytes.find(c);
        if (found == bytes.end()) {
            result = -2;
            break;
        }
        out[written++] = found->second;
        read += size;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

struct Set {
    const char* name;
    const char* alias;
    xmlCharEncodingInputFunc input;
    xmlCharEncodingOutputFunc output;
};

template <const char16_t (&Characters)[256]> constexpr Set set(const char* name, const char* alias)
{
    return {name, alias, toUtf8<Characters>, fromUtf8<Characters>};
}

bool known(const char* name)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name);
    if (handler)
        xmlCharEncCloseFunc(handler); // one iconv makes for the asking
    return handler != nullptr;
}

} // namespace

void registerCodePages()
{
    static const Set sets[] = {
        set<codepages::kWindows1252>("WINDOWS-1252", "CP1252"),
        set<codepages::kWindows1250>("WINDOWS-1250", "CP1250"),
        set<codepages::kIbm850>("IBM850", "CP850"),
        set<codepages::kIbm437>("IBM437", "CP437"),
        set<codepages::kIbm852>("IBM852", "CP852"),
    };
    for (const Set& s : sets) {
        if (known(s.name))
            continue;
        xmlNewCharEncodingHandler(s.name, s.input, s.output); // registered by libxml2, kept until exit
        if (!known(s.alias))
            xmlAddEncodingAlias(s.name, s.alias);
    }
}

} // namespace quintaro::xml
