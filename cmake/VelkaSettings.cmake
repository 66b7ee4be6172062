# Settings that packagers override with -D on the cmake command line.
# They end up in the generated header velka_build_config.h.

set(VELKA_API_BASE_URLS
    "https://api1.velka.example;https://api2.velka.example;https://api3.velka.example;https://api4.velka.example;https://api5.velka.example;https://api6.velka.example;https://api7.velka.example;https://api8.velka.example"
    CACHE STRING "The eight built-in API base URLs, in probing order (the seventh is the default)")
set(VELKA_WEB_SITE "https://www.velka.example" CACHE STRING "The product web site (invitation links, support, terms)")

# The two AES key pairs must equal the service's.
set(VELKA_CONFIG_AES_KEY "Qp7rTx2vBn9wLk4e" CACHE STRING "AES key of line configurations")
set(VELKA_CONFIG_AES_IV "Jc5mYd8sFa3uRo6h" CACHE STRING "AES IV of line configurations")
set(VELKA_REPLY_AES_KEY "Tb4nWq9eGx2kPz7c" CACHE STRING "AES key of service replies")
set(VELKA_REPLY_AES_IV "Hv6sLp3yDm8rKa1f" CACHE STRING "AES IV of service replies")

set(VELKA_BUILD_NUMBER "1" CACHE STRING "Build number reported to the service")

# The Ed25519 public key that every update package must be signed with (32 bytes, base64). The
# default is the test key (its private half: tests/fixtures/update/test-update-key.pem), which
# the simulator and the tests sign with; a release build sets the project's own.
set(VELKA_UPDATE_PUBLIC_KEY "28pjUc+tKkQ6ErTQO/6kIM5qOC4MjObrXgE/jFn/nsw=" CACHE STRING
    "The Ed25519 public key of update packages, base64")

list(LENGTH VELKA_API_BASE_URLS _velka_url_count)
if(NOT _velka_url_count EQUAL 8)
  message(FATAL_ERROR "VELKA_API_BASE_URLS must hold exactly eight URLs (has ${_velka_url_count})")
endif()
string(LENGTH "${VELKA_UPDATE_PUBLIC_KEY}" _len)
if(NOT _len EQUAL 44)
  message(FATAL_ERROR "VELKA_UPDATE_PUBLIC_KEY must be a 32-byte key in base64 (44 characters)")
endif()
foreach(_v VELKA_CONFIG_AES_KEY VELKA_CONFIG_AES_IV VELKA_REPLY_AES_KEY VELKA_REPLY_AES_IV)
  string(LENGTH "${${_v}}" _len)
  if(NOT _len EQUAL 16)
    message(FATAL_ERROR "${_v} must be 16 ASCII characters")
  endif()
endforeach()

set(_urls "")
foreach(_u IN LISTS VELKA_API_BASE_URLS)
  string(APPEND _urls "    QStringLiteral(\"${_u}\"),\n")
endforeach()
set(VELKA_API_BASE_URLS_INIT "${_urls}")
