// The game rules library; its modules are added beside this file.
namespace rules {}
