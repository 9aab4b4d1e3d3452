#pragma once
// The television-provider authentication client, as far as the start-up road and the players use it:
// requestor set-up, the authentication check and the authorisation of a resource. A client may call its
// delegate on any thread; the delegate takes each result to the main loop itself.
//
// LocalAuthClient is the only backend until the sign-in service client exists: it completes every
// requestor set-up, answers every check with "not signed in" and refuses every authorisation.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clients {

class AuthClientDelegate {
 public:
  virtual ~AuthClientDelegate() = default;
  virtual void setRequestorComplete(bool succeeded) {}
  virtual void setAuthenticationStatusErrorCode(bool authenticated, const std::string& errorCode) {}
  virtual void setToken(const std::optional<std::string>& token, const std::optional<std::string>& resource) {}
  virtual void tokenRequestFailed(const std::optional<std::string>& resource, const std::optional<std::string>& code,
                                  const std::optional<std::string>& description) {}
};

class AuthClient {
 public:
  virtual ~AuthClient() = default;
  void setDelegate(std::weak_ptr<AuthClientDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AuthClientDelegate> delegate() const { return delegate_.lock(); }

  virtual void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                             const std::string& signedRequestorId,
                                                             const std::string& serviceUrl) = 0;
  virtual void checkAuthentication() = 0;
  // Answered through setToken or tokenRequestFailed.
  virtual void checkAuthorization(const std::string& resource) = 0;
  virtual long setRequestorCount() const = 0;
  virtual long checkAuthenticationCount() const = 0;

 private:
  std::weak_ptr<AuthClientDelegate> delegate_;
};

class LocalAuthClient : public AuthClient {
 public:
  void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                     const std::string& signedRequestorId,
                                                     const std::string& serviceUrl) override;
  void checkAuthentication() override;
  void checkAuthorization(const std::string& resource) override;
  long setRequestorCount() const override { return setRequestorCount_; }
  long checkAuthenticationCount() const override { return checkCount_; }
  // The resources asked for, in order.
  const std::vector<std::string>& authorizedResources() const { return resources_; }

  static constexpr const char* kNotAuthenticatedCode = "User Not Authenticated";

 private:
  long setRequestorCount_ = 0;
  long checkCount_ = 0;
  std::vector<std::string> resources_;
};

}  // namespace clients
