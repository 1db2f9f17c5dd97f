/*
 * Builds the request URLs of the scores client. buildUrl joins host, keys and path segments and
 * appends the text from toQueryString when there are parameters. Path segments are joined as
 * given, so callers pass text that already fits a URL; parameter values go through
 * EscapeQueryText.
 */
#include "lib/scores/web_client.h"

namespace spectrel::scores {

std::string EscapeQueryText(const std::string& text)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes above 127 positive, so the shift and the mask below stay
    // within 0 to 15 as table indexes: byte 0xC3 becomes "%c3".
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '(' || c == ')' || c == '*';
        if (plain) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string WebClient::buildUrl(const std::vector<std::string>& newPaths, const NameValueCollection* queryParameters) const
{
    std::string path = backendlessConfig.ApplicationKey + "/" + backendlessConfig.AccessKey;
    for (const std::string& segment : newPaths) path += "/" + segment;
    std::string url = "https://" + backendlessConfig.Url + "/" + path;
    if (queryParameters && !queryParameters->empty()) url += "?" + toQueryString(*queryParameters);
    return url;
}

std::string WebClient::toQueryString(const NameValueCollection& nameValueCollection)
{
    std::string out;
    for (const auto& [key, values] : nameValueCollection) {
        if (!out.empty()) out += "&";
        // A lone value gets no brackets or quotes: the value ["A"] under level_ids gives
        // level_ids=%5b%22A%22%5d.
        if (values.size() == 1) {
            out += EscapeQueryText(key) + "=" + EscapeQueryText(values[0]);
            continue;
        }
        // Several values become one bracketed list in which digits stay bare and other text is
        // quoted: 12 and ab give key=%5b12,%22ab%22%5d.
        std::string joined;
        for (const std::string& value : values) {
            if (!joined.empty()) joined += ",";
            const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            joined += digits ? EscapeQueryText(value) : EscapeQueryText("\"" + value + "\"");
        }
        out += key + "=" + EscapeQueryText("[") + joined + EscapeQueryText("]");
    }
    return out;
}

} // namespace spectrel::scores
