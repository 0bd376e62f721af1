#pragma once
// Which way an exchange goes: straight to the service, or through an HTTP
// proxy, as the user's settings choose it for the exchange's address.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "upload/http/addresses.h"

struct TNetProxy {
  std::string Host;  // a name, a dotted address or an IPv6 one in brackets
  std::uint16_t Port = 0;
  // From the proxy's own address ("http://user:password@host"), for Basic.
  std::string User;
  std::string Password;

  // "host:port", as messages name the proxy.
  std::string Name() const { return Host + ":" + std::to_string(Port); }
};

// One way to try: a proxy, or nothing for a direct connection.
using TNetRoute = std::optional<TNetProxy>;
// The ways to try in their order; the next is tried when a proxy cannot be
// connected to.
using TNetRoutes = std::vector<TNetRoute>;
// The routes for an address.
using TNetProxyChoice = std::function<TNetRoutes(const TNetURI& address)>;

// The system's choice: the current user's Internet settings on Windows
// (proxy_winhttp.cpp), found once per process; elsewhere the environment
// as curl reads it (proxy_environment.cpp). Raises ENetProxyError for a
// setting that cannot be used.
TNetRoutes SystemProxies(const TNetURI& address);

// "[http://][user:password@]host[:port][/]", user and password
// percent-decoded. Raises ENetProxyError naming the setting otherwise.
TNetProxy ParseProxyUrl(const std::string& setting, std::uint16_t defaultPort);

// A proxy list as Windows keeps one: entries apart by ";" or blanks, each
// "host[:port]", "scheme=host[:port]" (only those for the address's scheme
// count, and then only they), or a script's "PROXY host:port" and "DIRECT".
// Raises ENetProxyError for an entry that is no proxy.
TNetRoutes ParseProxyList(const std::string& list, const std::string& scheme);

// Windows' bypass list: entries apart by ";" or blanks, "*" matching any run
// of characters, "<local>" any name without a dot; case is ignored.
bool BypassedByList(const std::string& host, const std::string& list);
// curl's no_proxy: names apart by commas, each matching itself and every
// name under it; "*" matches every host.
bool BypassedByNoProxy(const std::string& host, const std::string& list);
