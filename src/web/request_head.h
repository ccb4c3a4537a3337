#pragma once
// What the server reads of a request's header by hand: the Host, the body's media type and
// transfer codings, and the addresses a Host and a client are compared by.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http.hpp>

namespace web {

// Whether a Content-Type names `type` (any case, parameters after ';' aside).
bool is_media(std::string_view header, std::string_view type);

// An address as a Host would give it: IPv4-mapped addresses as IPv4, no zone.
boost::asio::ip::address plain_address(const boost::asio::ip::address& a);

// Where a client comes from, for the fair share of heavy places: its IPv4 address, or the
// /64 of an IPv6 one.
boost::asio::ip::address client_of(const boost::asio::ip::address& a);

// The machine's own addresses, for a server listening on all of them.
std::vector<boost::asio::ip::address> own_addresses();

// A request's Host, read: a name or an address, and a port or none. Which port is not
// asked (in front of a proxy it is the proxy's).
struct HostName {
    bool valid = false;
    std::string name;  // lower case
    std::optional<boost::asio::ip::address> address;
};
HostName read_host(std::string_view host);

// Whether the Transfer-Encoding of a request is the one this server reads: chunked alone.
// 0 when it is, else the status of the refusal: 501 for a coding it does not know, 400 for
// a framing that cannot be trusted (chunked twice, or not last; in HTTP/1.0).
unsigned transfer_coding_refusal(const boost::beast::http::request_header<>& head);

}  // namespace web
