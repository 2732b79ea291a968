// lab-consumer: the consumer edition. See app/app_main.h and app/app_options.h.
#include "app/app_main.h"

int main(int argc, char** argv) {
    return lab::RunApp(lab::AppVariant::Consumer, argc, argv);
}
