/*
 * Reads the parts of a request's header that decide whether and how it is served. Addresses are
 * brought to one plain form before they are compared, so the same machine matches however its
 * address was written or received. The Host reader and the transfer coding check are strict: what
 * they do not fully recognise is reported as invalid or as a refusal status, and the server then
 * answers with an error instead of going on.
 */
#include "web/request_head.h"

#include <ifaddrs.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

bool is_media(std::string_view header, std::string_view type) {
    std::string_view t = header.substr(0, header.find(';'));
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return beast::iequals(beast::string_view(t.data(), t.size()), beast::string_view(type.data(), type.size()));
}

net::ip::address plain_address(const net::ip::address& a) {
    if (a.is_v4()) return a;
    const net::ip::address_v6 v6 = a.to_v6();
    if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6);
    // Rebuilding from the bytes alone drops the scope id, which would otherwise make two equal
    // addresses compare as different.
    return net::ip::address_v6(v6.to_bytes());
}

// Where a client comes from, for the fair share of heavy places: its IPv4 address, or the
// /64 of an IPv6 one (a machine has the whole /64 to choose from).
net::ip::address client_of(const net::ip::address& a) {
    const net::ip::address plain = plain_address(a);
    // An IPv4-mapped address has become IPv4 by now, so it is not cut down to a /64 shared by all
    // mapped clients.
    if (plain.is_v4()) return plain;
    net::ip::address_v6::bytes_type b = plain.to_v6().to_bytes();
    std::fill(b.begin() + 8, b.end(), 0);
    return net::ip::address_v6(b);
}

std::vector<net::ip::address> own_addresses() {
    std::vector<net::ip::address> out;
    ifaddrs* list = nullptr;
    // On failure the list is empty and nothing has to be freed.
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface can be listed without an address.
        if (!i->ifa_addr) continue;
        if (i->ifa_addr->sa_family == AF_INET) {
            net::ip::address_v4::bytes_type b;
            // The bytes are copied in network order, the order address_v4 takes them in.
            std::memcpy(b.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, b.size());
            out.push_back(net::ip::address_v4(b));
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            net::ip::address_v6::bytes_type b;
            std::memcpy(b.data(), &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr, b.size());
            out.push_back(net::ip::address_v6(b));
        }
    }
    freeifaddrs(list);
    return out;
}

// Each early return leaves valid false, but name or address may already be filled, for instance
// when only the port is bad, so valid must be checked first.
HostName read_host(std::string_view host) {
    HostName out;
    std::string_view name = host, port;
    bool has_port = false;
    if (host.starts_with('[')) {
        const std::size_t end = host.find(']');
        if (end == std::string_view::npos) return out;
        name = host.substr(1, end - 1);
        const std::string_view rest = host.substr(end + 1);
        if (!rest.empty() && rest.front() != ':') return out;
        has_port = !rest.empty();
        if (has_port) port = rest.substr(1);
        beast::error_code ec;
        const net::ip::address_v6 a = net::ip::make_address_v6(std::string(name), ec);
        if (ec) return out;
        out.address = plain_address(a);
    } else {
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            // A second colon means an IPv6 address without brackets, where the port could not be
            // told apart.
            if (host.find(':', colon + 1) != std::string_view::npos) return out;
            name = host.substr(0, colon);
            port = host.substr(colon + 1);
            has_port = true;
        }
        if (name.empty()) return out;
        for (char ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '.' && ch != '_') return out;
        beast::error_code ec;
        const net::ip::address_v4 a = net::ip::make_address_v4(std::string(name), ec);
        // A numeric host gets both an address and a name; the server compares by the address when
        // there is one.
        if (!ec) out.address = a;
        for (char ch : name) out.name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // Only the form is checked: an empty port and 99999 both pass.
    if (has_port && (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char ch) { return ch >= '0' && ch <= '9'; })))
        return out;
    out.valid = true;
    return out;
}

unsigned transfer_coding_refusal(const http::request_header<>& head) {
    if (head.count(http::field::transfer_encoding) == 0) return 0;
    if (head.count(http::field::transfer_encoding) > 1 || head.version() < 11) return 400;
    unsigned codings = 0;
    for (const auto& coding : http::token_list(head[http::field::transfer_encoding])) {
        if (!beast::iequals(coding, "chunked")) return 501;
        ++codings;
    }
    // Naming chunked twice counts 2 and gives 400, as does an empty list with 0; gzip before
    // chunked has already returned 501.
    return codings == 1 ? 0 : 400;
}

}  // namespace web
