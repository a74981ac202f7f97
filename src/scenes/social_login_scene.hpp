#pragma once
// The account login popup, and the social and back-end services of the run.
namespace scenes {
// Registers the "Popups/SocialLogin" template.
void RegisterSocialLogin();
// The social service on the game's accounts (its login asks through the popup),
// the social-login manager and the back-end initialiser, kept for the whole run.
void BuildOnlineServices();
}  // namespace scenes
