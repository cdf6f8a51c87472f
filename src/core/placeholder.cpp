// The application frame library; its modules are added beside this file.
namespace game {}
