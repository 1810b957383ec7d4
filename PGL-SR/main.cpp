// QUARVEL-SR takes no arguments; everything is set through the menu.
#include "program.h"

int main(int argc, char **argv)
{
    return QuarvelMain(argc, argv);
}
