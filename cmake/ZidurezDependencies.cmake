# Every dependency comes from the distribution's packages (scripts/setup-deps installs them).
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Svg SvgWidgets Network WebSockets Concurrent DBus Multimedia Test LinguistTools)
find_package(QCoro6 REQUIRED COMPONENTS Core Network WebSockets)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(simdjson 3 REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
